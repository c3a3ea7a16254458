<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The administration pages' door: logs the administrator in with the password from the form
// and says whether that succeeded. The password is never written back into the page. Under a
// web server the login is kept in the session, under a new identifier (one planted in the
// browser before the login never carries it), and the visitor goes on to the sites. Wrong
// passwords are throttled by the component; its refusal shows as the failure's reason.
var submitted = Request.Form("LoginPassword").Count > 0;
var outcome = "";
if (submitted) {
  var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
  box.Login(String(Request.Form("LoginPassword")));
  outcome = box.IsError == 0 ? "Login succeeded." : "Login failed: " + box.ErrorReason;
  if (box.IsError == 0 && typeof Session != "undefined") {
    Session.RenewID();
    Session.LoggedIn = true;
    Response.Redirect("dsp_sites.asp");
  }
}
%><!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quarnix Sentrel administration</title>
<link rel="stylesheet" href="admin.css"></head>
<body>
<header><strong>Quarnix Sentrel administration</strong></header>
<main>
<h1>Quarnix Sentrel administration</h1>
<% if (submitted) { %>
<p id="outcome"><%= Server.HTMLEncode(outcome) %></p>
<% } %>
<form method="post" action="index.asp" class="card">
<label>Administrator password <input type="password" name="LoginPassword" autofocus></label>
<input type="submit" value="Log in">
</form>
</main>
</body>
</html>
