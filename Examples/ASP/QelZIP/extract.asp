<%@ Language="JScript" %><!-- #include file="common.inc" --><%
// Extracts one entry of an archive into a folder (by default readme.txt of sample.zip into
// the extracted folder beside this page). Query: zipfile=NAME&entry=ENTRY&target=NAME (the
// archive and the folder beside this page).
var archive = LocalPath("zipfile", "sample.zip", ".zip");
var target = LocalPath("target", "extracted");
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = archive;
zip.TargetPath = target;
zip.Add(Param("entry", "readme.txt"));
zip.Extract();
%><pre>
Extracted <%= Server.HTMLEncode(Param("entry", "readme.txt")) %> into <%= Server.HTMLEncode(target) %>
<% ShowOutcome(zip); %></pre>
