<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The mail service: its status and start mode with the buttons that change them, and the mail
// and DNS servers it uses with buttons that test them.
RequireLogin();
var box = NewBox();
function Read(result) { return box.IsError == 0 ? String(result.Value) : "(" + box.ErrorReason + ")"; }
var status = Read(box.GetServiceStatus(kMailService));
var startup = Read(box.GetServiceStartup(kMailService));
var servers = [["First", Read(box.GetSMTP("First"))], ["Second", Read(box.GetSMTP("Second"))],
               ["Others", Read(box.GetSMTP("Others"))]];
var dns = Read(box.GetDNS());
PageTop("Mail service");
%><section><h2>Service <%= H(kMailService) %></h2>
<p>Status: <span class="status" id="service-status"><%= H(status) %></span><br>
Start mode: <span class="status" id="service-startup"><%= H(startup) %></span></p>
<form method="post" action="act_mail.asp"><%= TokenField() %>
<% var actions = ["Start", "Stop", "Pause", "Continue"];
   for (var a = 0; a < actions.length; a++) { %><button type="submit" name="Action" value="<%= actions[a] %>"><%= actions[a] %></button><% } %>
</form>
<form method="post" action="act_mail.asp"><%= TokenField() %>
<input type="hidden" name="Action" value="Startup">
<label>Start mode <select name="Startup">
<% var modes = ["Automatic", "Manual", "Disabled"];
   for (var m = 0; m < modes.length; m++) { %><option<%= modes[m].toLowerCase() == startup.toLowerCase() ? " selected" : "" %>><%= modes[m] %></option><% } %>
</select></label>
<button type="submit">Set start mode</button>
</form></section>
<section><h2>Servers</h2>
<table>
<% for (var s = 0; s < servers.length; s++) { %>
<tr><th><%= servers[s][0] %> mail server</th><td><%= H(servers[s][1]) %></td></tr>
<% } %>
<tr><th>DNS server</th><td><%= H(dns) %></td></tr>
</table>
<form method="post" action="act_mail.asp"><%= TokenField() %>
<input type="hidden" name="Action" value="VerifySMTP">
<label>Mail server to test <input type="text" name="Server" value="<%= H(servers[0][1].split(",")[0]) %>"></label>
<button type="submit">Verify</button></form>
<form method="post" action="act_mail.asp"><%= TokenField() %>
<input type="hidden" name="Action" value="VerifyDNS">
<label>DNS server to test <input type="text" name="Server" value="<%= H(dns) %>"></label>
<button type="submit">Verify</button></form>
</section>
<% PageBottom(); %>
