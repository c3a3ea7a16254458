<%@ Language="JScript" %>
<%
// Unzips sample.zip (made by zip.asp) into the folder "out" beside this page.
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("sample.zip");
zip.TargetPath = Server.MapPath("out");
zip.UnZip();
if (zip.IsError) Response.Write("UnZip failed: " + zip.ErrorReason);
else Response.Write("sample.zip unzipped.");
%>
