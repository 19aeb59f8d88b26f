#pragma once
// Opens the real caller links: a serial device, standard input/output, or
// an inherited socket or tty descriptor.

#include "platform/caller_link.h"
#include "platform/environment.h"

namespace soe {

class SystemLinkFactory : public LinkFactory {
 public:
  SystemLinkFactory(Clock& clock, const Environment& environment)
      : clock_(clock), environment_(environment) {}
  std::unique_ptr<CallerLink> SerialOpen(const LinkRequest& request) override;
  DescriptorKind Classify(int fd) const override;

 private:
  Clock& clock_;
  const Environment& environment_;
};

}  // namespace soe
