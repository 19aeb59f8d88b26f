/*
 * Builds a DoorSession on test doubles, with a scratch directory for its files and a factory that
 * lends it the scripted caller. The session gets a BorrowedLink to own, while the ScriptedLink
 * behind it stays with the harness, so a test can still read what was received after the session
 * has dropped its link.
 */
#include "tests/support/session_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soe::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "soe-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, which holds the
  // real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form does not throw on a failed removal, which would end the test program from
  // a destructor.
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(std::string_view name, std::string_view content) const {
  const auto p = path_ / name;
  // A name may hold directories, such as "data/a.txt", and opening the stream would not create
  // them.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void ScratchDir::WriteBytes(std::string_view name, const std::vector<uint8_t>& content) const {
  // The length travels with the view, so zero bytes in the content are written too.
  Write(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string ScratchDir::Read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened reads as an empty string; Exists tells a missing file from an
  // empty one.
  s << in.rdbuf();
  return s.str();
}

bool ScratchDir::Exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

namespace {

// Forwards to a link the harness owns.
class BorrowedLink : public CallerLink {
 public:
  // Only a reference is kept, so the scripted link must outlive this wrapper.
  explicit BorrowedLink(ScriptedLink& link) : link_(link) {}
  void SerialSend(std::string_view bytes) override { link_.SerialSend(bytes); }
  void Queue(std::string_view bytes) override { link_.Queue(bytes); }
  void Flush() override { link_.Flush(); }
  unsigned char SerialReceive() override { return link_.SerialReceive(); }
  bool SerialCharWaiting() override { return link_.SerialCharWaiting(); }
  bool SerialCarrierLost() override { return link_.SerialCarrierLost(); }
  void SerialPurgeInput() override { link_.SerialPurgeInput(); }
  void SerialClose() override { link_.SerialClose(); }
  void SetSendStallLimit(double s) override { link_.SetSendStallLimit(s); }
  int PollDescriptor() const override { return link_.PollDescriptor(); }
  bool InputBuffered() const override { return link_.InputBuffered(); }
  double ScriptedInputAt() const override { return link_.ScriptedInputAt(); }
  void DeliverScripted(double now) override { link_.DeliverScripted(now); }

 private:
  ScriptedLink& link_;
};

}  // namespace

std::unique_ptr<CallerLink> TestLinkFactory::SerialOpen(const LinkRequest& request) {
  // Recorded before the failure check, so a test also sees the requests that were refused.
  requests.push_back(request);
  if (failOpen) return nullptr;
  // Each open wraps the same link, so a second one carries on with the same script and record.
  return std::make_unique<BorrowedLink>(link_);
}

LinkFactory::DescriptorKind TestLinkFactory::Classify(int fd) const {
  auto it = kinds.find(fd);
  // A descriptor the test did not list counts as closed.
  return it == kinds.end() ? DescriptorKind::kClosed : it->second;
}

SessionHarness::SessionHarness(FileClock fileClock) {
  DoorPlatform platform{clock, console, links, environment, random, dir.path()};
  platform.fileClock = fileClock;
  door = std::make_unique<DoorSession>(std::move(platform));
}

SessionHarness::~SessionHarness() = default;

}  // namespace soe::test
