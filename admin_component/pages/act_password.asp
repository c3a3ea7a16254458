<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Changes the administrator password when the current one is given; the new one twice.
RequireAction();
if (String(Request.Form("NewPassword")) != String(Request.Form("ConfirmPassword"))) {
  GoBack("dsp_password.asp", "The new password and its repetition differ; nothing is changed.");
}
var box = NewBox();
box.ChangePassword(String(Request.Form("OldPassword")), String(Request.Form("NewPassword")));
GoBack("dsp_password.asp", box.IsError != 0 ? box.ErrorReason : "The password is changed.");
%>
