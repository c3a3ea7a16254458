/*
 * Builds the refusal texts a gate returns. Each starts from the same lead, and PathRefusal extends
 * MethodRefusal's text.
 */
#include "sentrel/refusal_messages.h"

namespace quarnix::sentrel {
namespace {

constexpr std::string_view kNotAllowed =
    "Please contact your hosting administrator, as you are not allowed to use ";

}  // namespace

std::string ComponentRefusal(std::string_view component) {
  std::string message(kNotAllowed);
  // For "QelZIP" the message ends "...not allowed to use QelZIP component".
  message.append(component).append(" component");
  return message;
}

std::string MethodRefusal(std::string_view method, std::string_view component) {
  std::string message(kNotAllowed);
  message.append(method).append(" method of ").append(component).append(" component");
  return message;
}

std::string PathRefusal(std::string_view method, std::string_view component,
                        std::string_view path) {
  std::string message = MethodRefusal(method, component);
  // For method "Zip" and path "/x" this gives "...use Zip method of QelZIP component in /x path".
  message.append(" in ").append(path).append(" path");
  return message;
}

std::string RequestRefusal(std::string_view error, std::string_view component,
                           std::string_view method) {
  std::string message(error);
  // The system error text comes first and the sentence follows it directly, with no separator
  // added.
  message.append(
      "( Unable to proceed further as calling request object not found. Please free ");
  message.append(component).append(" component from Quarnix Sentrel to make ");
  message.append(method).append(" method successfull. )");
  return message;
}

}  // namespace quarnix::sentrel
