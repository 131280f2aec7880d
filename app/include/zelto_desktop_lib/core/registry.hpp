// Shared objects by type, filled at start-up before any call is dispatched.
#pragma once

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace zelto_desktop_lib {

class Registry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> object) {
    objects_[std::type_index(typeid(T))] = std::move(object);
  }

  // The registered object, or nullptr. Safe to call from any thread once start-up is done.
  template <class T>
  std::shared_ptr<T> get() const {
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::any> objects_;
};

}  // namespace zelto_desktop_lib
