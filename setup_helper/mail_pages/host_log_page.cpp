/*
 * Builds the host log page: ten field check boxes laid out from kFieldBoxes, two hint boxes, a
 * delete check box and a days edit, all bound to the page's public members. OnOpenPage sets the
 * hint texts and loads the three settings, with defaults of every field ticked, deletion on and 7
 * days. OnNext writes them back without any checks, turning the field flags into a comma-separated
 * list.
 */
#include "setup_helper/mail_pages/host_log_page.h"

#include <vector>

#include "setup_helper/mail_pages/hint_box.h"
#include "setup_helper/mail_pages/mail_settings.h"
#include "setup_helper/setup_resources.h"
#include "shared/vendor_key.h"

namespace quarnix::setup {
namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::kNoId;

// IDs of the two hint boxes; their texts are set only when the page opens.
constexpr int kFieldsHint = 2046;
constexpr int kDeleteHint = 2049;

struct FieldBox {
  const char* text;
  int x;
  int y;
  int width;
};

// The ten fields by number: left column 0 to 4, right column 5 to 9.
constexpr FieldBox kFieldBoxes[kHostLogFieldCount] = {
    {"Response Type (\"Error\" OR \"Success\")", 17, 53, 142},
    {"Date (\"MM/DD/YY\" format)", 17, 68, 104},
    {"Time (\"HH/MM/SS\" format)", 17, 83, 104},
    {"Response Description (Detail description)", 17, 98, 145},
    {"Server (SMTP server)", 17, 113, 84},
    {"From (From address)", 174, 53, 79},
    {"To (To address)", 174, 68, 66},
    {"Subject (Message subject)", 174, 83, 99},
    {"Response (SMTP server detail response)", 174, 98, 145},
    {"File Path (SQM file path)", 174, 113, 92},
};

std::vector<ControlSpec> Controls() {
  std::vector<ControlSpec> controls;
  for (int field = 0; field < kHostLogFieldCount; ++field) {
    const FieldBox& box = kFieldBoxes[field];
    // The check box IDs are 2036 to 2045 for fields 0 to 9, so the hint at 2046 and the delete
    // check box at 2047 follow directly after them.
    controls.push_back({kFirstFieldCheck + field, ControlKind::kCheckBox, box.text,
                        {box.x, box.y, box.width, 10}});
  }
  controls.push_back(HintBox(kFieldsHint, {17, 125, 299, 12}));
  controls.push_back({kDeleteHostLogCheck, ControlKind::kCheckBox, "Delete Host Log File", {17, 140, 80, 10}});
  controls.push_back({kNoId, ControlKind::kStatic, "AFTER", {112, 140, 24, 8}});
  controls.push_back({kDaysEdit, ControlKind::kEdit, "", {151, 138, 21, 12}});
  controls.push_back({kNoId, ControlKind::kStatic, "Days", {175, 140, 17, 8}});
  controls.push_back(HintBox(kDeleteHint, {17, 152, 299, 16}));
  return controls;
}

}  // namespace

HostLogPage::HostLogPage()
    : WizardPage(FrameKind::kOtherPage, kMailServiceBanner, /*foreground=*/false, Controls()) {
  for (int field = 0; field < kHostLogFieldCount; ++field) {
    // Binding by index ties check box n to fields[n], which is the same n the stored list uses.
    BindCheck(kFirstFieldCheck + field, &fields[field]);
  }
  BindCheck(kDeleteHostLogCheck, &delete_host_log);
  BindUnsigned(kDaysEdit, &days);
}

void HostLogPage::OnOpenPage() {
  control(kFieldsHint).text =
      "Please select logging fields which you want to be logged in host log file.";
  control(kDeleteHint).text =
      "Please set this option if you want host log file to be deleted after specific period of "
      "time.";
  // Preset before the read, so it serves as the default when no setting is stored.
  std::string list = kAllHostLogFields;
  ReadSettingText(shared::kHostLoggingFields, &list);
  fields = ParseHostLoggingFields(list);
  std::uint32_t number = 1;
  ReadSettingNumber(shared::kDeleteHostLog, &number);
  // Any nonzero stored number counts as on; the member only ever holds 0 or 1.
  delete_host_log = number != 0 ? 1 : 0;
  days = 7;
  ReadSettingNumber(shared::kDeleteHostLogDays, &days);
}

bool HostLogPage::OnNext() {
  // When no field is ticked an empty list is written, and parsing reads that back as no fields.
  WriteSettingText(shared::kHostLoggingFields, FormatHostLoggingFields(fields));
  WriteSettingNumber(shared::kDeleteHostLog, delete_host_log != 0 ? 1 : 0);
  WriteSettingNumber(shared::kDeleteHostLogDays, days);
  return true;
}

}  // namespace quarnix::setup
