<%@ Language="JScript" %>
<%
// Lists the entries of sample.zip (made by zip.asp).
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("sample.zip");
var entries = zip.List();
if (zip.IsError) {
  Response.Write("List failed: " + zip.ErrorReason);
} else {
  for (var e = new Enumerator(entries); !e.atEnd(); e.moveNext()) {
    Response.Write(e.item().Name + " " + e.item().Size + "<br>");
  }
}
%>
