// Placeholder until watch mode lands; delete this file when it does.
#include "watch/watch.h"

namespace zavrin::watch {
int Execute(execute::ProcessSettings&, const std::function<void(const ReturnData&)>&) { return 1; }
}  // namespace zavrin::watch
