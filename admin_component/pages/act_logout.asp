<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Ends the administrator's session; the next page asks for the password again.
RequireAction();
Session.Abandon();
Response.Redirect("index.asp");
%>
