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
  // The name of the user running the program (empty when unknown).
  virtual std::string userName() = 0;
};

// Real: the process environment.
class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) override;
  std::string userName() override;
};

// Headless: variables the test sets.
class FakeEnvironment final : public Environment {
 public:
  void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
  void unset(const std::string& name) { values_.erase(name); }
  std::optional<std::string> get(const std::string& name) override;
  void setUserName(std::string name) { user_ = std::move(name); }
  std::string userName() override { return user_; }

 private:
  std::map<std::string, std::string> values_;
  std::string user_ = "tester";
};

Seam<Environment>& environmentSeam();
inline Environment& environment() { return environmentSeam().get(); }

}  // namespace platform
