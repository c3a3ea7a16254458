// The mail-service pages answered from section QelSMTP of an answer file, without a display:
// each page gets its answers typed and clicked as an administrator would, then Next, so the
// page's own checks, messages and writes apply. Simple mode with MailRoot (or the page's
// default), advanced mode with the values given.
#pragma once

#include <string>

#include "tools/quarnix-setup/setup_answers.h"

namespace quarnix::tools {

// "" when every page accepted its answers; else the refusing page's message, naming the answer.
std::string AnswerMailServicePages(const MailServiceAnswers& answers);

}  // namespace quarnix::tools
