/*
 * Parses quarnix-asp's arguments into a PageRun in one pass. --query, --form and --root each take
 * a value and may appear once, before or after the page. Any other argument starting with '-' is
 * refused, and the one remaining argument is the page.
 */
#include "tools/quarnix-asp/command_line.h"

#include "platform/command_line/command_line.h"

namespace quarnix::tools {

std::string ParseAspCommand(const std::vector<std::string>& arguments,
                            script_host::PageRun* run) {
  bool has_page = false;
  bool has_query = false;
  bool has_root = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--query" || argument == "--form" || argument == "--root") {
      std::string value;
      if (std::string fault = platform::TakeOptionValue(arguments, &i, &value); !fault.empty()) {
        return fault;
      }
      bool& seen = argument == "--query" ? has_query
                   : argument == "--form" ? run->has_form
                                          : has_root;
      if (seen) return argument + " is given twice";
      seen = true;
      if (argument == "--root" && value.empty()) return "--root needs a folder";
      (argument == "--query" ? run->query : argument == "--form" ? run->form : run->root) = value;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is not an option and falls through to be taken as the page.
      return "unknown option " + argument;
    } else if (has_page) {
      return "only one page can be run: " + argument;
    } else {
      run->page = argument;
      has_page = true;
    }
  }
  // An empty argument such as '' is taken as the page and then refused here as no page given.
  if (!has_page || run->page.empty()) return "no page given";
  return "";
}

}  // namespace quarnix::tools
