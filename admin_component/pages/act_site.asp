<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Adds a site or changes one: its folder in Path (the component refuses a taken name for a new
// site, a name WebSite.ini keeps for itself, and a folder that is not an existing absolute
// folder or overlaps another site's), its components in Security, and one method list per
// component in the site's own section. A refusal goes back to the form, beside its field.
RequireAction();
var box = NewBox();
var name = FormText("SiteName");
var isNew = FormText("IsNew") == "1";
var back = isNew ? "dsp_site.asp" : "dsp_site.asp?name=" + Q(name);

// Back to the form with the refusal; a new site's entries are kept for it.
function Refuse(reason, field) {
  if (isNew) {
    Session.DraftName = name;
    Session.DraftPath = FormText("SitePath");
  }
  GoBack(back, reason, field);
}
function Written(field) {
  if (box.IsError != 0) Refuse(WriteFailure("WebSite.ini", box.ErrorReason), field);
}

if (name == "") Refuse("Please supply a site name.", "SiteName");
var installed = ValueList(box, "Admin.ini", "Settings", "Installed");
box.Write("WebSite.ini", "Path", name, FormText("SitePath"), isNew ? 1 : 0);
Written(String(box.ErrorReason).indexOf("Path for") == 0 ? "SitePath" : "SiteName");
var used = FormValues("Components");
box.Write("WebSite.ini", "Security", name, used.join(","), 0);
Written("");
for (var c = 0; c < installed.length; c++) {
  var methods = Contains(used, installed[c]) ? FormValues("Methods_" + installed[c]) : [];
  box.Write("WebSite.ini", name, installed[c], methods.join(","), 0);
  Written("");
}
GoBack("dsp_sites.asp?q=" + Q(name), (isNew ? "The site " : "The changes to ") + name +
       (isNew ? " is added." : " are saved."));
%>
