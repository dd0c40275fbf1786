#pragma once
// Where a loaded art movie's classes go: the program's own domain (shared
// by every movie loaded into it) or a new domain that holds only one
// movie's classes. Lookups go through the movies of the domain, the most
// recently added first.
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtMovie;
class ArtClass;
}  // namespace rt

class ClassDomain {
public:
    // The program's own domain.
    static std::shared_ptr<ClassDomain> program();
    // A new, empty domain.
    static std::shared_ptr<ClassDomain> create() { return std::make_shared<ClassDomain>(); }

    void addMovie(std::shared_ptr<rt::ArtMovie> movie);
    void removeMovie(const rt::ArtMovie* movie);
    bool hasDefinition(const std::string& name) const;
    // The class of that name, or null.
    std::shared_ptr<const rt::ArtClass> getDefinition(const std::string& name) const;
    std::size_t movieCount() const { return movies_.size(); }

private:
    std::vector<std::shared_ptr<rt::ArtMovie>> movies_;
};
