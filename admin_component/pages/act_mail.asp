<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// Starts, stops, pauses or continues the mail service, sets its start mode, or tests a server.
RequireAction();
var box = NewBox();
var action = FormText("Action");
var done = "";
if (action == "Start" || action == "Stop" || action == "Pause" || action == "Continue") {
  box.SetServiceStatus(kMailService, action);
  done = action + ": done.";
} else if (action == "Startup") {
  box.SetServiceStartup(kMailService, FormText("Startup"));
  done = "The start mode is set.";
} else if (action == "VerifySMTP") {
  box.VerifySMTP(FormText("Server"));
  done = box.ErrorReason;
} else if (action == "VerifyDNS") {
  box.VerifyDNS(FormText("Server"), 5);
  done = box.ErrorReason;
} else {
  GoBack("dsp_mail.asp", "Unknown action.");
}
GoBack("dsp_mail.asp", box.IsError != 0 ? box.ErrorReason : done);
%>
