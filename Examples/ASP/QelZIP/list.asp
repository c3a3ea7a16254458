<%@ Language="JScript" %><!-- #include file="common.inc" --><%
// Lists an archive (by default sample.zip beside this page) by walking the returned
// collection with an Enumerator. Query: zipfile=NAME (an archive beside this page).
var archive = LocalPath("zipfile", "sample.zip", ".zip");
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = archive;
var entries = zip.List();
%><pre>
<%
// A failed call returns no collection: check IsError first.
if (zip.IsError == 0) {
  for (var e = new Enumerator(entries); !e.atEnd(); e.moveNext()) {
    var entry = e.item();
    Response.Write(entry.Type + "\t" + entry.Size + "\t" + entry.PasswordRequired + "\t" +
                   Server.HTMLEncode(entry.Name) + "\n");
  }
  Response.Write("Entries: " + entries.Count + "\n");
}
ShowOutcome(zip);
%></pre>
