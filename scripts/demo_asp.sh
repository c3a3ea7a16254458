# The script host's part of the demonstration, sourced by demo_steps.sh after the Sentrel
# steps: it uses their step and show, the installation in $install and the two sites in
# $sites (the shop may call every QelZIP method, the blog only List and Extract).
step "ASP pages: the shipped QelZIP examples, run by quarnix-asp as pages of the shop"
examples=$sites/shop/examples
cp -r "$install/Examples/ASP/QelZIP" "$examples"
show sed -n '1,12p' "$examples/list.asp"
show quarnix-asp "$examples/zip_folder.asp"
show quarnix-asp "$examples/list.asp"
show quarnix-asp "$examples/extract.asp"
show cat "$examples/extracted/readme.txt"
show quarnix-asp "$examples/delete.asp"

step "ASP pages: the examples take no path from the request beyond their own folder"
show quarnix-asp "$examples/list.asp" --query "zipfile=../../../registry.db"

step "ASP pages: a page of the blog reaching into the shop's archive, refused by the Sentrel"
cat > "$sites/blog/reach.asp" <<ASP
<% var zip = Server.CreateObject("QelZIP.ZIP"); zip.ZipFile = "$examples/sample.zip"; zip.List(); %>
IsError: <%= zip.IsError %>, ErrorReason: <%= zip.ErrorReason %>
ASP
show cat "$sites/blog/reach.asp"
show quarnix-asp "$sites/blog/reach.asp"

step "ASP pages: an error in a page is reported with its file and line"
cat > "$sites/shop/broken.asp" <<'ASP'
<p>Listing</p>
<%
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("examples/sample.zip");
var items = zip.List();
Response.Write(items.Item(0).Name);  // items count from 1
%>
ASP
show cat "$sites/shop/broken.asp"
show quarnix-asp "$sites/shop/broken.asp"
