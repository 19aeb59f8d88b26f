/*
 * Gives one lookup two sources: the live process environment, asked anew at each Get, and a
 * private map filled at construction or through Set.
 */
#pragma once
// Environment variables, injected so tests set them without touching the
// process environment.

#include <map>
#include <optional>
#include <string>

namespace soe {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> Get(const std::string& name) const = 0;
};

class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) const override;
};

class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  // Setting a name again replaces its value; an empty value still counts as set.
  void Set(const std::string& name, const std::string& value) { values_[name] = value; }
  std::optional<std::string> Get(const std::string& name) const override;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace soe
