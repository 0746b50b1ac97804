// EnvScope sets or clears one environment variable for a test and puts the old value back.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace testsupport {

class EnvScope {
 public:
  // A null value clears the variable.
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  EnvScope(const char* name, const std::string& value) : EnvScope(name, value.c_str()) {}
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;
  ~EnvScope() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
