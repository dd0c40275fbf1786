/*
 * Keeps movies in order of adding and asks them from the back, so a later class hides an earlier
 * one of the same name.
 */
#include "assetLoader/loader/ClassDomain.h"

#include <algorithm>

#include "platform/art/ArtMovie.h"

std::shared_ptr<ClassDomain> ClassDomain::program() {
    static const std::shared_ptr<ClassDomain> domain = create();
    return domain;
}

void ClassDomain::addMovie(std::shared_ptr<rt::ArtMovie> movie) {
    if (!movie) return;
    // Adding a movie again moves it to the end: A, B, then A gives B, A.
    removeMovie(movie.get());
    movies_.push_back(std::move(movie));
}

void ClassDomain::removeMovie(const rt::ArtMovie* movie) {
    std::erase_if(movies_, [&](const std::shared_ptr<rt::ArtMovie>& m) { return m.get() == movie; });
}

bool ClassDomain::hasDefinition(const std::string& name) const { return getDefinition(name) != nullptr; }

std::shared_ptr<const rt::ArtClass> ClassDomain::getDefinition(const std::string& name) const {
    // A movie that is not loaded stays listed but is passed over.
    for (auto it = movies_.rbegin(); it != movies_.rend(); ++it)
        if (*it && (*it)->isLoaded())
            if (auto c = (*it)->getClass(name)) return c;
    return nullptr;
}
