<%@ Language="JScript" %><!-- #include file="admin.inc" --><!-- #include file="sites.inc" --><%
// One site's page (dsp_site.asp?name=NAME), or the form for a new one (no name): its folder,
// the components it may use and, per component, the methods it may call. Save sends the form
// to act_site.asp; Remove leads to the confirmation, dsp_site_remove.asp.
RequireLogin();
var box = NewBox();
var wanted = QueryText("name");
var site = null;
if (wanted != "") {
  site = FindSite(ReadSites(box), wanted);
  if (site == null) GoBack("dsp_sites.asp", "The site " + wanted + " is not registered.");
}
var name = site ? site.name : String(Session("DraftName") || "");
var folder = site ? site.folder : String(Session("DraftPath") || "");
Session.Remove("DraftName");
Session.Remove("DraftPath");
var installed = ValueList(box, "Admin.ini", "Settings", "Installed");
var security = site ? ValueList(box, "WebSite.ini", "Security", name) : [];

PageTop(site ? "Site " + name : "Add a site");
%><p><a href="dsp_sites.asp">All sites</a></p>
<form method="post" action="act_site.asp" class="card" id="site-form"><%= TokenField() %>
<input type="hidden" name="IsNew" value="<%= site ? "0" : "1" %>">
<% if (site) { %><input type="hidden" name="SiteName" value="<%= H(name) %>">
<% } else { %><label>Site name <input type="text" name="SiteName" value="<%= H(name) %>" required></label>
<% } FieldNotice("SiteName"); %><label>Folder <input type="text" name="SitePath" value="<%= H(folder) %>" required placeholder="/srv/sites/example"></label>
<% FieldNotice("SitePath");
for (var c = 0; c < installed.length; c++) {
  var component = installed[c];
  var methods = site ? ValueList(box, "WebSite.ini", name, component) : [];
  var offered = ValueList(box, "Admin.ini", "AllMethods", component); %>
<fieldset><legend><label><input type="checkbox" name="Components" value="<%= H(component) %>"<%= Contains(security, component) ? " checked" : "" %>> <%= H(component) %></label></legend><div class="choices">
<% for (var m = 0; m < offered.length; m++) { %><label><input type="checkbox" name="Methods_<%= H(component) %>" value="<%= H(offered[m]) %>"<%= Contains(methods, offered[m]) ? " checked" : "" %>> <%= H(offered[m]) %></label>
<% } %></div></fieldset>
<% } %>
<div class="actions">
<button type="submit" class="primary"><%= site ? "Save changes" : "Add site" %></button>
<% if (site) { %><a class="button danger" id="remove-site" href="dsp_site_remove.asp?name=<%= H(Q(name)) %>">Remove site&hellip;</a><% } %>
</div>
</form>
<% PageBottom(); %>
