/*
 * Maps a fair and round to a snack index, and a snack index to the names of its text and art. The
 * order table holds snack numbers counted from 1, while callers work with indexes counted from 0,
 * so roundSnackIndex subtracts 1 and the art names add it back.
 */
#include "rounds/rules/SnackTable.h"

#include <vector>

namespace rules {

namespace {

// Rows may differ in length (the last has 14 entries, the others 15) and may repeat a snack, so a
// position must be wrapped by its own row's size.
const std::array<std::vector<int>, kSnackOrderRows>& snackOrders() {
    static const std::array<std::vector<int>, kSnackOrderRows> rows{{
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {27, 21, 1, 7, 14, 22, 11, 3, 24, 5, 12, 9, 4, 15, 1},
        {17, 7, 15, 25, 29, 13, 23, 21, 2, 26, 14, 11, 9, 18, 5},
        {18, 4, 2, 11, 17, 19, 1, 3, 20, 12, 7, 16, 9, 21, 17},
        {20, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29},
    }};
    return rows;
}

}  // namespace

const std::array<const char*, kSnackCount>& snackNames() {
    static const std::array<const char*, kSnackCount> names{
        "All-beef Hotdogs",
        "Cotton Candy",
        "Nachos",
        "Fresh Cherry Pie",
        "Doughnuts on a Stick",
        "Creme Brulee on a Stick",
        "Candy Apples",
        "Deep-fried Peanut Butter and Banana",
        "Cupcakes",
        "Doughnut Burger",
        "Ice Cream Sundaes",
        "Deep-fried Pickles",
        "Deep-fried Twinklers",
        "S'mores",
        "Chili Cheese Fries",
        "Chocolate Dipped Chili Peppers",
        "Funnel Cake",
        "Blueberry Pancakes",
        "Corndog Pizza",
        "Deep-fried Lemonade",
        "Cheese Pretzel",
        "Cajun Craw Claws",
        "Honey-glazed Wheat Germ Clusters",
        "Spaghetti and Meatballs on a Stick",
        "Crumpets on a Stick",
        "Spicy Dragon Rolls",
        "Cotton Candy",
        "Candy Apples",
        "All-beef Hotdogs",
    };
    return names;
}

std::string snackName(int snackIndex) {
    if (snackIndex < 0 || snackIndex >= kSnackCount) return {};
    return snackNames()[static_cast<size_t>(snackIndex)];
}

int roundSnackIndex(int fair, int round) {
    const auto& rows = snackOrders();
    const auto& row = rows[fair >= 0 && fair < kSnackOrderRows ? static_cast<size_t>(fair) : 0];
    const int n = static_cast<int>(row.size());
    // C++ keeps the sign of the dividend in %, hence the second step: round -1 in a row of 15
    // gives -1, then 14.
    const int position = ((round % n) + n) % n;
    return row[static_cast<size_t>(position)] - 1;
}

// The text key uses the index itself but the art names use the number: index 4 gives "snackname4"
// and "snack5".
std::string snackNameKey(int snackIndex) { return "snackname" + std::to_string(snackIndex); }
std::string snackClipName(int snackIndex) { return "snack" + std::to_string(snackIndex + 1); }
std::string snackLargeClipName(int snackIndex) { return "snackL_" + std::to_string(snackIndex + 1); }
std::string snackSignName(int snackIndex, const std::string& lang) {
    // The language code follows the number with no separator, so index 4 in "fr" gives
    // "snackSign5fr".
    return "snackSign" + std::to_string(snackIndex + 1) + (lang == "en" ? "" : lang);
}

}  // namespace rules
