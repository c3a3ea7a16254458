<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Adds a site or changes one: its folder in Path (WriteChecked refuses a taken name for a new
// site and a folder that overlaps another site's), its components in Security, and one method
// list per component in the site's own section.
RequireAction();
var box = NewBox();
var name = FormText("SiteName");
var isNew = FormText("IsNew") == "1";
var installed = ValueList(box, "Admin.ini", "Settings", "Installed");

box.Write("WebSite.ini", "Path", name, FormText("SitePath"), isNew ? 1 : 0);
if (box.IsError != 0) GoBack("dsp_sites.asp", box.ErrorReason);

var used = FormValues("Components");
box.Write("WebSite.ini", "Security", name, used.join(","), 0);
if (box.IsError != 0) GoBack("dsp_sites.asp", box.ErrorReason);
for (var c = 0; c < installed.length; c++) {
  var methods = Contains(used, installed[c]) ? FormValues("Methods_" + installed[c]) : [];
  box.Write("WebSite.ini", name, installed[c], methods.join(","), 0);
  if (box.IsError != 0) GoBack("dsp_sites.asp", box.ErrorReason);
}
GoBack("dsp_sites.asp", (isNew ? "The site " : "The changes to ") + name +
       (isNew ? " is added." : " are saved."));
%>
