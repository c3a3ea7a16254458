<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The Sentrel switch (EnableSentrel) and the components it applies to (Applied).
RequireLogin();
var box = NewBox();
var enabled = box.GetRegVal(kVendorBranch, "EnableSentrel", "DWORD");
var isOn = box.IsError == 0 && String(enabled.Value) != "0";
var installed = ValueList(box, "Admin.ini", "Settings", "Installed");
var applied = ValueList(box, "Admin.ini", "Settings", "Applied");
PageTop("Sentrel");
%><form method="post" action="act_sentrel.asp" class="card"><%= TokenField() %>
<p>The Sentrel is <span class="status" id="sentrel-state"><%= isOn ? "on" : "off" %></span>.</p>
<label><input type="checkbox" name="EnableSentrel" value="1"<%= isOn ? " checked" : "" %>>
Check every page's calls against its site's rights</label>
<fieldset><legend>Components the Sentrel applies to</legend><div class="choices">
<% for (var c = 0; c < installed.length; c++) { %>
<label><input type="checkbox" name="Applied" value="<%= H(installed[c]) %>"<%= Contains(applied, installed[c]) ? " checked" : "" %>> <%= H(installed[c]) %></label>
<% } %>
<% if (installed.length == 0) { %><p>No component is installed.</p><% } %>
</div></fieldset>
<button type="submit">Save</button>
</form>
<% PageBottom(); %>
