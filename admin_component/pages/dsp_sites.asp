<%@ Language="JScript" %><!-- #include file="admin.inc" --><!-- #include file="sites.inc" --><%
// The sites of WebSite.ini at a glance: one row per site (name, folder, the host names that
// serve it, its components and methods), a search over all of it but the methods, and pages of
// kSitesPerPage rows. Each name leads to the site's own page.
RequireLogin();
var box = NewBox();
var all = ReadSites(box);
var readError = box.IsError != 0 ? box.ErrorReason : "";
var security = SectionMap(box, "WebSite.ini", "Security");
var hostEntries = SectionEntries(box, "WebServer.ini", "Sites");
var query = QueryText("q");

var rows = [];
for (var i = 0; i < all.length; i++) {
  var site = all[i];
  var row = { name: site.name, folder: site.folder, hosts: HostsOf(hostEntries, site.folder),
              components: ListItems(security[site.name.toLowerCase()]) };
  var text = [row.name, row.folder, row.hosts.join(" "), row.components.join(" ")].join("\n");
  if (query == "" || text.toLowerCase().indexOf(query.toLowerCase()) >= 0) rows.push(row);
}
var pages = Math.max(1, Math.ceil(rows.length / kSitesPerPage));
var page = parseInt(QueryText("page"), 10);
if (isNaN(page) || page < 1) page = 1;
if (page > pages) page = pages;
var first = (page - 1) * kSitesPerPage;
var shown = rows.slice(first, first + kSitesPerPage);

// The overview's address for page `n` of the same search.
function PageLink(n, label, rel) {
  return "<a href=\"dsp_sites.asp?q=" + Q(query) + "&amp;page=" + n + "\" rel=\"" + rel + "\">" +
         label + "</a>";
}

PageTop("Sites");
if (readError != "") Response.Write("<p class=\"notice\">" + H(readError) + "</p>");
%><div class="toolbar">
<form method="get" action="dsp_sites.asp" role="search" class="search">
<label for="q">Search sites</label>
<input type="search" id="q" name="q" value="<%= H(query) %>" placeholder="name, folder, host or component">
<button type="submit">Search</button>
</form>
<a class="button primary" href="dsp_site.asp" id="add-site">Add a site</a>
</div>
<p id="summary"><%
if (rows.length == 0) {
  Response.Write(all.length == 0 ? "No site is registered yet." : "No site matches " + H("\"" + query + "\"") + ".");
} else {
  Response.Write("Sites " + (first + 1) + " to " + (first + shown.length) + " of " + rows.length +
                 (query != "" ? " matching " + H("\"" + query + "\"") + " (" + all.length + " in all)" : "") + ".");
}
%></p>
<% if (shown.length > 0) { %><table class="sites">
<thead><tr><th>Name</th><th>Folder</th><th>Host names</th><th>Components</th><th>Methods</th></tr></thead>
<tbody>
<% for (var r = 0; r < shown.length; r++) {
     var row = shown[r], methods = MethodLines(box, row.name); %><tr>
<td data-label="Name"><a href="dsp_site.asp?name=<%= H(Q(row.name)) %>" class="site-name"><%= H(row.name) %></a></td>
<td data-label="Folder"><%= H(row.folder) %></td>
<td data-label="Host names"><%= row.hosts.length == 0 ? "<span class=\"none\">none</span>" : H(row.hosts.join(", ")) %></td>
<td data-label="Components"><%= row.components.length == 0 ? "<span class=\"none\">none</span>" : H(row.components.join(", ")) %></td>
<td data-label="Methods"><% for (var m = 0; m < methods.length; m++) { %><%= m > 0 ? "<br>" : "" %><%= H(methods[m]) %><% } %><%= methods.length == 0 ? "<span class=\"none\">none</span>" : "" %></td>
</tr>
<% } %></tbody>
</table><% } %>
<% if (pages > 1) { %><nav class="pages" aria-label="Pages">
<%= page > 1 ? PageLink(1, "First", "first") + " " + PageLink(page - 1, "Previous", "prev") : "" %>
<span id="page-of">Page <%= page %> of <%= pages %></span>
<%= page < pages ? PageLink(page + 1, "Next", "next") + " " + PageLink(pages, "Last", "last") : "" %>
</nav><% } %>
<% PageBottom(); %>
