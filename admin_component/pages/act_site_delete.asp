<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Removes a site once the confirmation page sent it: its method lists, its components and its
// folder. The site's own section goes first, so that a name the component keeps for
// WebSite.ini itself is refused before anything is removed.
RequireAction();
var name = FormText("SiteName");
if (FormText("Confirm") != "1") Response.Redirect("dsp_site_remove.asp?name=" + Q(name));
var box = NewBox();
box.DeleteSection("WebSite.ini", name);
if (box.IsError == 0) box.Delete("WebSite.ini", "Security", name);
if (box.IsError == 0) box.Delete("WebSite.ini", "Path", name);
GoBack("dsp_sites.asp", box.IsError != 0 ? WriteFailure("WebSite.ini", box.ErrorReason)
                                          : "The site " + name + " is removed.");
%>
