// Backend slot of a platform layer: one interface, a default backend, and a swap for tests or start-up.
#pragma once

#include <atomic>

namespace platform {

// Holds the backend a layer currently uses. Reads are lock-free so the sound thread can use them too.
template <class Interface>
class Seam {
 public:
  explicit Seam(Interface& fallback) : fallback_(fallback), current_(&fallback) {}
  Seam(const Seam&) = delete;
  Seam& operator=(const Seam&) = delete;

  Interface& get() const { return *current_.load(std::memory_order_acquire); }
  // Installs a backend; null goes back to the default one. Returns the one it replaced.
  Interface* install(Interface* backend) {
    return current_.exchange(backend ? backend : &fallback_, std::memory_order_acq_rel);
  }

 private:
  Interface& fallback_;
  std::atomic<Interface*> current_;
};

// Installs a backend for the lifetime of a scope (tests).
template <class Interface>
class ScopedBackend {
 public:
  ScopedBackend(Seam<Interface>& seam, Interface& backend) : seam_(seam), previous_(seam.install(&backend)) {}
  ~ScopedBackend() { seam_.install(previous_); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  Seam<Interface>& seam_;
  Interface* previous_;
};

}  // namespace platform
