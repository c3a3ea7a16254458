/*
 * Runs a page written into a scratch folder while a sink records the head, the body and how the
 * body was split into writes.
 */
#include "script_host/testing/page_run.h"

namespace quarnix::script_host::testing {
namespace {

class CapturingSink : public ResponseSink {
 public:
  explicit CapturingSink(PageOutput* output) : output_(output) {}
  void BeginBody(const ResponseHead& head) override {
    output_->head = head;
    // A head_count above 1 shows the head was sent more than once.
    ++output_->head_count;
  }
  void WriteBody(std::string_view bytes) override {
    output_->body.append(bytes);
    ++output_->writes;
    // largest_write lets tests check how the body was chunked.
    output_->largest_write = std::max(output_->largest_write, bytes.size());
  }

 private:
  PageOutput* output_;
};

}  // namespace

PageOutput RunPageText(const quarnix::testing::TempFolder& folder, std::string_view text,
                       PageRun run) {
  run.page = folder.WriteFile("site/page.asp", text);
  if (run.root.empty()) run.root = folder.Join("site");
  PageOutput output;
  CapturingSink sink(&output);
  const PageResult result = RunPage(run, sink);
  output.completed = result.completed;
  const std::size_t site = result.error.find("/site/");
  // Drops everything up to and including "/site/" (6 characters), so "/tmp/a/site/page.asp:3: x"
  // becomes "page.asp:3: x". An error without that folder is kept whole.
  output.error = site == std::string::npos ? result.error : result.error.substr(site + 6);
  return output;
}

}  // namespace quarnix::script_host::testing
