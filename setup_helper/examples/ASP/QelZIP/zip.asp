<%@ Language="JScript" %>
<%
// Zips this example's folder into sample.zip beside this page.
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("sample.zip");
zip.AddFolder(Server.MapPath("."));
zip.Zip();
if (zip.IsError) Response.Write("Zip failed: " + zip.ErrorReason);
else Response.Write("sample.zip written.");
%>
