#include "platform/services/StringTableComponent.h"

namespace rt {

StringTableComponent& StringTableComponent::instance() {
    static StringTableComponent c;
    return c;
}

void StringTableComponent::registerField(const std::string& key, std::weak_ptr<void> field) {
    registrations_.push_back({key, std::move(field), {}, {}});
}

void StringTableComponent::registerByName(const std::string& key, std::weak_ptr<void> parent,
                                          std::string instanceName) {
    registrations_.push_back({key, {}, std::move(parent), std::move(instanceName)});
}

std::vector<StringTableComponent::FieldRegistration> StringTableComponent::registrations() const {
    // Forget the registrations of clips that are gone.
    std::erase_if(registrations_, [](const FieldRegistration& r) {
        return r.instanceName.empty() ? r.field.expired() : r.parent.expired();
    });
    return registrations_;
}

void StringTableComponent::clear() {
    defaultLanguage_.clear();
    tablePaths_.clear();
    automaticReplacement_ = true;
    registrations_.clear();
}

}  // namespace rt
