#include "platform/services/StringTableComponent.h"

#include <algorithm>

#include "platform/core/Context.h"

namespace rt {

StringTableComponent& StringTableComponent::instance() { return Context::current().service<StringTableComponent>(); }

void StringTableComponent::registerField(const std::string& key, std::weak_ptr<void> field) {
    registrations_.push_back({key, std::move(field), {}, {}});
    pruneWhenGrown();
}

void StringTableComponent::registerByName(const std::string& key, std::weak_ptr<void> parent,
                                          std::string instanceName) {
    registrations_.push_back({key, {}, std::move(parent), std::move(instanceName)});
    pruneWhenGrown();
}

void StringTableComponent::prune() const {
    // Forget the registrations of clips that are gone.
    std::erase_if(registrations_, [](const FieldRegistration& r) {
        return r.instanceName.empty() ? r.field.expired() : r.parent.expired();
    });
}

// Every screen registers its fields and nobody ever reads them back, so
// the list is swept of dead clips whenever it has doubled.
void StringTableComponent::pruneWhenGrown() {
    if (registrations_.size() < pruneAt_) return;
    prune();
    pruneAt_ = std::max<std::size_t>(256, registrations_.size() * 2);
}

std::vector<StringTableComponent::FieldRegistration> StringTableComponent::registrations() const {
    prune();
    return registrations_;
}

void StringTableComponent::clear() {
    defaultLanguage_.clear();
    tablePaths_.clear();
    automaticReplacement_ = true;
    registrations_.clear();
}

}  // namespace rt
