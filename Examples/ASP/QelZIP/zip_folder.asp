<%@ Language="JScript" %><!-- #include file="common.inc" --><%
// Zips a folder (by default the sample folder beside this page) into an archive.
// Query: folder=NAME&zipfile=NAME (a folder and an archive beside this page).
var archive = LocalPath("zipfile", "sample.zip", ".zip");
var folder = LocalPath("folder", "sample");
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = archive;
zip.CreateNew = 1;   // replace an archive that is already there
zip.UsePath = 0;     // entries named by their file names alone (1: their whole paths)
zip.SubFolders = 1;  // walk the folders inside it too
zip.AddFolder(folder);
zip.Zip();
%><pre>
Zipped <%= Server.HTMLEncode(folder) %> into <%= Server.HTMLEncode(archive) %>
<% ShowOutcome(zip); %></pre>
