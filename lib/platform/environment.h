// Environment layer: reads process environment variables.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/seam.h"

namespace platform {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) = 0;
};

// Real: the process environment.
class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) override;
};

// Headless: variables the test sets.
class FakeEnvironment final : public Environment {
 public:
  void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
  void unset(const std::string& name) { values_.erase(name); }
  std::optional<std::string> get(const std::string& name) override;

 private:
  std::map<std::string, std::string> values_;
};

Seam<Environment>& environmentSeam();
inline Environment& environment() { return environmentSeam().get(); }

}  // namespace platform
