<%@ Language="JScript" %><!-- #include file="admin.inc" --><!-- #include file="sites.inc" --><%
// Asks before a site is removed: what goes (its folder entry, its components, its method lists)
// and a Remove button that alone sends act_site_delete.asp the confirmation.
RequireLogin();
var box = NewBox();
var site = FindSite(ReadSites(box), QueryText("name"));
if (site == null) GoBack("dsp_sites.asp", "The site " + QueryText("name") + " is not registered.");
var components = ValueList(box, "WebSite.ini", "Security", site.name);
PageTop("Remove site " + site.name + "?");
%><div class="card warning">
<p>Removing the site <strong><%= H(site.name) %></strong> takes it out of the Sentrel: its
folder, its components and its method lists are deleted from WebSite.ini. Its files stay.</p>
<table>
<tr><th>Folder</th><td><%= H(site.folder) %></td></tr>
<tr><th>Components</th><td><%= components.length == 0 ? "none" : H(components.join(", ")) %></td></tr>
</table>
<form method="post" action="act_site_delete.asp" class="actions"><%= TokenField() %>
<input type="hidden" name="SiteName" value="<%= H(site.name) %>">
<input type="hidden" name="Confirm" value="1">
<button type="submit" class="danger" id="confirm-remove">Remove site <%= H(site.name) %></button>
<a class="button" href="dsp_site.asp?name=<%= H(Q(site.name)) %>" id="cancel-remove">Cancel</a>
</form>
</div>
<% PageBottom(); %>
