#include "main/help_text.h"

#include "execute/settings.h"

namespace zavrin::cli {

namespace {

// Puts "\n", the heading and "\n" before the first line of `listing` that starts, after
// white space, with "-" and `letter`.
void insertHeading(std::string& listing, char letter, const std::string& heading) {
  size_t lineStart = 0;
  while (lineStart < listing.size()) {
    size_t i = lineStart;
    while (i < listing.size() && (listing[i] == ' ' || listing[i] == '\t')) ++i;
    if (i + 1 < listing.size() && listing[i] == '-' && listing[i + 1] == letter) {
      listing.insert(lineStart, "\n" + heading + "\n");
      return;
    }
    size_t end = listing.find('\n', lineStart);
    if (end == std::string::npos) return;
    lineStart = end + 1;
  }
}

}  // namespace

std::string programBaseName(std::string_view invoked) {
  // Only the first line counts when looking for the last separator, as a pattern of
  // "any characters, then a separator" anchored at the start would match.
  std::string_view firstLine = invoked.substr(0, invoked.find('\n'));
  size_t sep = firstLine.find_last_of("/\\");
  if (sep == std::string_view::npos) return std::string(invoked);
  return std::string(invoked.substr(sep + 1));
}

std::string helpText(std::string_view invokedName, const CommandLine& commandLine) {
  std::string listing = commandLine.flagUsages();
  insertHeading(listing, 'd',
                "File flags (Modify how non-translation-text-files are interacted with):");
  insertHeading(listing, 'l',
                std::string("The following are for overriding settings from ") +
                    execute::kSettingsFileName +
                    ". If not given, the values from the settings file will be used:");
  insertHeading(listing, 't',
                "Command line display modifiers:\n"
                "See using_in_go.md#ProcessedFile  Mode=Directory, -w, -f\n");
  const std::string modes =
      "   Directory mode: [No arguments given]\n"
      "      Processes all files in the “InputPath” directory\n"
      "      Can be used in conjunction with -w\n"
      "   File mode: [arg1=language identifier]\n"
      "      Processes a single language file\n"
      "      The default language will need to be processed if a compiled dictionary does not "
      "exist\n"
      "      Can be used in conjunction with -s or -f";
  return programBaseName(invokedName) + " [Mode] [flags]:\n\nModes (Mutually exclusive):\n" +
         modes + "\n\n" + listing + "\n";
}

}  // namespace zavrin::cli
