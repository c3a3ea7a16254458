/*
 * Checks ErrorText against the system's own texts with their line break, the fallback text for
 * codes without a message (sign included), and that each errno sent through ErrorCodeFromErrno
 * lands on a code that has a message.
 */
#include "platform/errors/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors/error_codes.h"

namespace quarnix::platform {
namespace {

TEST(ErrorText, GivesTheSystemTextWithItsLineBreak) {
  struct Case {
    long code;
    const char* text;
  };
  const Case cases[] = {
      {2, "The system cannot find the file specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {32, "The process cannot access the file because it is being used by another process.\r\n"},
      {193, "%1 is not a valid Win32 application.\r\n"},
      {1009, "The configuration registry database is corrupt.\r\n"},
  };
  // The streamed code names the failing case, since the expected texts alone don't show which
  // entry it was.
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

TEST(ErrorText, UnknownCodesGetTheFallbackWithTheirSign) {
  EXPECT_EQ(ErrorText(123456), "The system cannot find error message for error number 123456");
  EXPECT_EQ(ErrorText(-7), "The system cannot find error message for error number -7");
}

TEST(ErrorText, EveryMappedErrnoHasAMessage) {
  for (int e : {ENOENT, ENOTDIR, EACCES, EEXIST, ENOSPC, EWOULDBLOCK, ECONNREFUSED, ETIMEDOUT,
                ELOOP, EFBIG, EIO, 9999}) {
    const std::string text = ErrorText(ErrorCodeFromErrno(e));
    // Only the trailing "\r\n" is checked: system texts end in it and the fallback does not, so
    // this tells a real message from the fallback without pinning each text.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << e;
  }
  EXPECT_EQ(ErrorCodeFromErrno(EWOULDBLOCK), kErrorSharingViolation);
  EXPECT_EQ(ErrorCodeFromErrno(0), kErrorSuccess);
}

}  // namespace
}  // namespace quarnix::platform
