<%@ Language="JScript" %><!-- #include file="common.inc" --><%
// Extracts one entry of an archive into a folder (by default readme.txt of sample.zip into
// the extracted folder beside this page). Query: zipfile=PATH&entry=NAME&target=PATH.
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Param("zipfile", Server.MapPath("sample.zip"));
zip.TargetPath = Param("target", Server.MapPath("extracted"));
zip.Add(Param("entry", "readme.txt"));
zip.Extract();
%><pre>
Extracted <%= Server.HTMLEncode(Param("entry", "readme.txt")) %> into <%= Server.HTMLEncode(Param("target", Server.MapPath("extracted"))) %>
<% ShowOutcome(zip); %></pre>
