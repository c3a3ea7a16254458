<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The update notices the login fetched: for installed components and for new ones.
RequireLogin();
var box = NewBox();
var groups = [["Updates of installed components", SectionEntries(box, "Admin.ini", "Updates")],
              ["New components", SectionEntries(box, "Admin.ini", "NewComponents")]];
PageTop("Updates");
for (var g = 0; g < groups.length; g++) { %>
<section><h2><%= H(groups[g][0]) %></h2>
<% if (groups[g][1].length == 0) { %><p>No notice.</p><% } else { %><table>
<% for (var i = 0; i < groups[g][1].length; i++) { %><tr><th><%= H(groups[g][1][i].key) %></th><td><%= H(groups[g][1][i].value) %></td></tr>
<% } %></table><% } %></section>
<% }
PageBottom(); %>
