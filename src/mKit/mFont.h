#pragma once
// A font description that writes html font markup.
#include <cstdint>
#include <string>

class mFont {
public:
    static constexpr int NORMAL = 0;
    static constexpr int PLAIN = 0;
    static constexpr int BOLD = 1;
    static constexpr int ITALIC = 2;

    std::string fname;     // face name
    double size = 0;       // points
    int attrib = 0;        // attribute bits
    bool _isTrueType = true;

    // The face "SansSerif" becomes "Arial"; attrib and size are kept as given.
    mFont(const std::string& face, int attrib, double size);

    // create(size): Arial, NORMAL. create(face, attrib, size). A size below 1
    // becomes 9 in both forms.
    static mFont create(double size);
    static mFont create(const std::string& face, int attrib, double size);

    // <font face="F" size="S" color="#RRGGBB">text</font>, the text inside
    // <b>..</b> when BOLD is set; the size is cut to a whole number.
    std::string formatString(const std::string& text, uint32_t colour = 0) const;
};
