<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Switches the Sentrel on or off and writes the components it applies to.
RequireAction();
var box = NewBox();
box.SetRegVal(kVendorBranch, "EnableSentrel", "DWORD", FormText("EnableSentrel") == "1" ? "1" : "0");
if (box.IsError != 0) GoBack("dsp_sentrel.asp", box.ErrorReason);
box.Write("Admin.ini", "Settings", "Applied", FormValues("Applied").join(","), 0);
GoBack("dsp_sentrel.asp", box.IsError != 0 ? WriteFailure("Admin.ini", box.ErrorReason)
                                           : "The Sentrel settings are saved.");
%>
