<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The sites of WebSite.ini: each site's folder, the components it may use and, per component,
// the methods it may call; forms to change or remove a site and to add one.
RequireLogin();
var box = NewBox();
var sites = SectionEntries(box, "WebSite.ini", "Path");
var readError = box.IsError != 0 ? box.ErrorReason : "";
var installed = ValueList(box, "Admin.ini", "Settings", "Installed");

// The form for one site; `site` is null for a new one.
function SiteForm(site) {
  var name = site ? site.key : "";
  var security = site ? ValueList(box, "WebSite.ini", "Security", name) : [];
  Response.Write("<form method=\"post\" action=\"act_site.asp\">" + TokenField() +
    "<input type=\"hidden\" name=\"IsNew\" value=\"" + (site ? "0" : "1") + "\">");
  if (site) {
    Response.Write("<input type=\"hidden\" name=\"SiteName\" value=\"" + H(name) + "\">");
  } else {
    Response.Write("<label>Site name <input type=\"text\" name=\"SiteName\" required></label>");
  }
  Response.Write("<label>Folder <input type=\"text\" name=\"SitePath\" value=\"" +
                 H(site ? site.value : "") + "\" required></label>");
  for (var c = 0; c < installed.length; c++) {
    var component = installed[c];
    var methods = site ? ValueList(box, "WebSite.ini", name, component) : [];
    var all = ValueList(box, "Admin.ini", "AllMethods", component);
    Response.Write("<fieldset><legend><label><input type=\"checkbox\" name=\"Components\" value=\"" +
                   H(component) + "\"" + (Contains(security, component) ? " checked" : "") +
                   "> " + H(component) + "</label></legend><div class=\"choices\">");
    for (var m = 0; m < all.length; m++) {
      Response.Write("<label><input type=\"checkbox\" name=\"Methods_" + H(component) +
                     "\" value=\"" + H(all[m]) + "\"" + (Contains(methods, all[m]) ? " checked" : "") +
                     "> " + H(all[m]) + "</label>");
    }
    Response.Write("</div></fieldset>");
  }
  Response.Write("<button type=\"submit\">" + (site ? "Save changes" : "Add site") + "</button></form>");
  if (site) {
    Response.Write("<form method=\"post\" action=\"act_site_delete.asp\">" + TokenField() +
                   "<input type=\"hidden\" name=\"SiteName\" value=\"" + H(name) + "\">" +
                   "<button type=\"submit\">Remove site</button></form>");
  }
}

PageTop("Sites");
if (readError != "") Response.Write("<p class=\"notice\">" + H(readError) + "</p>");
if (sites.length == 0) Response.Write("<p>No site is registered yet.</p>");
for (var s = 0; s < sites.length; s++) {
  Response.Write("<section><h2>" + H(sites[s].key) + "</h2>");
  SiteForm(sites[s]);
  Response.Write("</section>");
}
Response.Write("<section><h2>Add a site</h2>");
SiteForm(null);
Response.Write("</section>");
PageBottom();
%>
