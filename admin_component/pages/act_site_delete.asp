<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Removes a site: its folder, its components and its method lists.
RequireAction();
var box = NewBox();
var name = FormText("SiteName");
box.Delete("WebSite.ini", "Path", name);
if (box.IsError == 0) box.Delete("WebSite.ini", "Security", name);
if (box.IsError == 0) box.DeleteSection("WebSite.ini", name);
GoBack("dsp_sites.asp", box.IsError != 0 ? box.ErrorReason : "The site " + name + " is removed.");
%>
