/*
 * Keeps the two examples index pages listing the installed components. ExampleRow builds the HTML
 * row for a component. InsertBeforeMarker splices that row into a page ahead of the marker comment
 * unless the component already appears before the marker. AddExampleRow applies this to the ASP
 * and CF pages. The skeleton page stands in for a page that does not exist yet, so the first
 * registration creates it.
 */
#include "setup_helper/examples_index.h"

#include "platform/text/text.h"
#include "shared/system_helpers.h"

namespace quarnix::setup {
namespace {

// The marker sits on its own line, indented by a tab and a blank, below a comment line. Rows go
// before the marker itself, after that indentation.
constexpr std::string_view kSkeleton =
    "<html>\r\n"
    "\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
    "<title>Quarnix Example Code</title>\r\n"
    "</head>\r\n"
    "\r\n"
    "<body bgcolor=\"#CAE4FF\">\r\n"
    "\r\n"
    "<div align=\"right\">\r\n"
    "\t<table border=\"0\" cellpadding=\"0\" cellspacing=\"1\" width=\"25%\">\r\n"
    "\t\t<tr>\r\n"
    "\t\t\t<td><img border=\"0\" src=\"Images/quarnix.gif\" width=\"178\" height=\"74\"></td>\r\n"
    "\t\t</tr>\r\n"
    "\t</table>\r\n"
    "<h2><font face=\"Arial\">Quarnix Example Code</font></h2>\r\n"
    "<p align=\"justify\"><font face=\"Arial\">Following are the examples of currently\r\n"
    "installed Quarnix components. One can completely check the overall working of\r\n"
    "any component listed below.</font></p>\r\n"
    "<div align=\"center\">\r\n"
    "\t<table border=\"1\" cellpadding=\"0\" cellspacing=\"1\" width=\"100%\">\r\n"
    "\t\t<tr>\r\n"
    "\t\t\t<td width=\"36%\" bgcolor=\"#000080\"><b><font face=\"Arial\" color=\"#FFFFFF\">"
    "Component Name</font></b></td>\r\n"
    "\t\t\t<td width=\"64%\" bgcolor=\"#000080\"><b><font face=\"Arial\" color=\"#FFFFFF\">"
    "Component\r\n"
    "\t\tDescription</font></b></td>\r\n"
    "\t\t</tr>\r\n"
    "\t<!--- Please don't remove this comment --->\r\n"
    "\t <!--- Insert Text Here --->\r\n"
    "\t</table>\r\n"
    "</div>\r\n"
    "</div>\r\n"
    "<h3><font face=\"Arial\">About Quarnix</font></h3>\r\n"
    "<p align=\"justify\"><font face=\"Arial\">Quarnix gives the scripts of every hosted site "
    "its components,<br>\r\n"
    "and the Sentrel keeps each site to the components, methods and folders its host "
    "allows.</font></p>\r\n"
    "<table border=\"0\" cellpadding=\"0\" cellspacing=\"1\" width=\"100%\">\r\n"
    "\t<tr>\r\n"
    "\t\t<td align=\"center\"><font face=\"Arial\" size=\"1\">Quarnix example pages, installed "
    "with the suite.</font></td>\r\n"
    "\t</tr>\r\n"
    "</table>\r\n"
    "\r\n"
    "</body>\r\n"
    "\r\n"
    "</html>\r\n";

}  // namespace

std::string_view SkeletonIndexPage() { return kSkeleton; }

std::string ExampleRow(std::string_view component) {
  const std::string name(component);
  // The description drops the first three characters: "QelZIP" gives "ZIP operations", and a name
  // of three characters or fewer gives " operations".
  const std::string description = component.size() > 3 ? name.substr(3) : "";
  return "<tr>\r\n\t\t\t<td width=\"36%\" bgcolor=\"#CAE4FF\"><a href=\"" + name +
         "/index.htm\"><font face=\"Arial\">" + name + "</font></a></td>\r\n" +
         "\t\t\t<td width=\"64%\" bgcolor=\"#CAE4FF\"><font color=\"#000000\" face=\"Arial\">" +
         description + " operations</font></td>\r\n\t</tr>\r\n";
}

std::string InsertBeforeMarker(std::string_view file, std::string_view row,
                               std::string_view marker, std::string_view key) {
  // Preset to the skeleton so that a page which does not exist yet is processed as if it held the
  // skeleton.
  std::string content(kSkeleton);
  if (std::string result = shared::SystemHelpers::ReadWholeFile(file, &content); !result.empty()) {
    return result;
  }
  // Only the first marker counts; rows are never placed before later ones.
  const size_t at = content.find(marker);
  // No marker: nothing is written and no error is reported.
  if (at == std::string::npos) return "";
  // Letter case folded on both sides: the key is looked for without regard to case.
  const std::string before = platform::FoldAscii(std::string_view(content).substr(0, at));
  const bool listed = before.find(platform::FoldAscii(key)) != std::string::npos;
  // Rewriting the same bytes would change nothing but the file's time, at the price of two
  // flushes to disk on every registration.
  if (listed && shared::SystemHelpers::FileExists(file)) return "";
  // The row ends with CR LF and two tabs follow it, so the marker moves to the next line. With the
  // skeleton's tab-and-blank indentation this gives "\t <tr>...\t</tr>\r\n\t\t<!--- Insert Text
  // Here --->". When the component is listed but the file is missing, the skeleton is written
  // unchanged.
  if (!listed) content.insert(at, std::string(row) + "\t\t");
  return shared::SystemHelpers::WriteWholeFile(file, content);
}

// Both pages are tried in turn and their results discarded, so a missing ASP folder does not stop
// the CF page.
void AddExampleRow(std::string_view installation_folder, std::string_view component) {
  const std::string row = ExampleRow(component);
  const std::string folder(installation_folder);
  InsertBeforeMarker(folder + "/Examples/ASP/index.htm", row, kExampleMarker, component);
  InsertBeforeMarker(folder + "/Examples/CF/index.htm", row, kExampleMarker, component);
}

}  // namespace quarnix::setup
