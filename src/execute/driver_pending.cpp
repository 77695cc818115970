// Placeholder until the driver lands; delete this file when it does.
#include "execute/driver.h"

namespace zavrin::execute {
// The list stays empty and the text lands in the error member, because the braces fill
// DriverResult in member order.
DriverResult Directory(ProcessSettings&) {
  return {{}, std::string("not built yet")};
}
DriverResult File(ProcessSettings&, const std::string&) {
  return {{}, std::string("not built yet")};
}
Error FileNoReturn(ProcessSettings&, const std::string&) {
  return std::string("not built yet");
}
Error FileCompileOnly(ProcessSettings&, const std::string&) {
  return std::string("not built yet");
}
// List and chain both stay empty; the third initializer is the error, following the member order
// of ChainResult.
ChainResult processLangAndDefault(ProcessSettings&, const std::string&, bool, bool) {
  return {{}, {}, std::string("not built yet")};
}
Error processFile(const ProcessSettings&, ProcessedFile&, bool) {
  return std::string("not built yet");
}
}  // namespace zavrin::execute
