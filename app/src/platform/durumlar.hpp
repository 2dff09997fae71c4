#pragma once
// Shared state objects of the program, looked up by their type. A type is
// registered once; a later value of the same type is dropped, so every
// holder of a looked-up object keeps seeing the same one.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace orvanta {

class DurumKayitlari {
 public:
  template <class T>
  void kaydet(std::shared_ptr<T> deger) {
    std::lock_guard kilit(m_);
    kayitlar_.try_emplace(std::type_index(typeid(T)), std::move(deger));
  }
  // nullptr while nothing of that type is registered.
  template <class T>
  std::shared_ptr<T> bul() const {
    std::lock_guard kilit(m_);
    auto it = kayitlar_.find(std::type_index(typeid(T)));
    if (it == kayitlar_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex m_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> kayitlar_;
};

}  // namespace orvanta
