// Watch mode: a directory run, then watching InputPath and reprocessing what changes.
// Events reach the caller through a callback, one per line the front end prints.
#pragma once

#include <functional>
#include <string>

#include "execute/driver.h"
#include "execute/settings.h"

namespace zavrin::watch {

enum class ReturnType { Error, Result, Message, Fatal };

struct ReturnData {
  ReturnType Type = ReturnType::Message;
  std::string Message;
  execute::ProcessedFileList Files;
  execute::Error Err;
};

// Runs until interrupted or a fatal error; returns the process exit status.
int Execute(execute::ProcessSettings& settings,
            const std::function<void(const ReturnData&)>& onEvent);

}  // namespace zavrin::watch
