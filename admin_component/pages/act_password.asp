<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Changes the administrator password when the current one is given; the new one twice. The
// component refuses a new password the setup page would refuse (too short, too long to store);
// every refusal is shown beside the field it concerns.
RequireAction();
if (String(Request.Form("NewPassword")) != String(Request.Form("ConfirmPassword"))) {
  GoBack("dsp_password.asp", "The new password and its repetition differ; nothing is changed.",
         "ConfirmPassword");
}
var box = NewBox();
box.ChangePassword(String(Request.Form("OldPassword")), String(Request.Form("NewPassword")));
if (box.IsError == 0) GoBack("dsp_password.asp", "The password is changed.");
var reason = String(box.ErrorReason);
GoBack("dsp_password.asp", reason,
       reason == "Invalid old login password" ? "OldPassword"
       : reason.indexOf("Password's length") == 0 ? "NewPassword" : "");
%>
