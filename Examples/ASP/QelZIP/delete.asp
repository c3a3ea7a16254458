<%@ Language="JScript" %><!-- #include file="common.inc" --><%
// Deletes one entry from an archive (by default todo.txt from sample.zip beside this page),
// then lists what is left by index. Query: zipfile=NAME&entry=ENTRY (an archive beside this
// page and one of its entries).
var archive = LocalPath("zipfile", "sample.zip", ".zip");
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = archive;
zip.Add(Param("entry", "todo.txt"));
zip.Delete();
%><pre>
Deleted <%= Server.HTMLEncode(Param("entry", "todo.txt")) %>
<%
ShowOutcome(zip);
var entries = zip.List();
if (zip.IsError == 0) {
  Response.Write("Left in the archive:\n");
  for (var i = 1; i <= entries.Count; i++) {
    Response.Write("  " + Server.HTMLEncode(entries.Item(i).Name) + "\n");
  }
}
%></pre>
