<%@ Language="JScript" %><%
// The administration pages' door: logs the administrator in with the password from the form
// and says whether that succeeded. The password is never written back into the page.
var submitted = Request.Form("LoginPassword").Count > 0;
var outcome = "";
if (submitted) {
  var box = Server.CreateObject("QelQuarnixBox.QuarnixBox");
  box.Login(String(Request.Form("LoginPassword")));
  outcome = box.IsError == 0 ? "Login succeeded." : "Login failed: " + box.ErrorReason;
}
%><html>
<head><title>Quarnix Sentrel administration</title></head>
<body>
<h1>Quarnix Sentrel administration</h1>
<% if (submitted) { %>
<p id="outcome"><%= Server.HTMLEncode(outcome) %></p>
<% } %>
<form method="post" action="index.asp">
<label>Administrator password <input type="password" name="LoginPassword"></label>
<input type="submit" value="Log in">
</form>
</body>
</html>
