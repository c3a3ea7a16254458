<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The administrator password change; a refusal is shown beside its field.
RequireLogin();
PageTop("Password");
%><form method="post" action="act_password.asp" class="card"><%= TokenField() %>
<label>Current password <input type="password" name="OldPassword" autocomplete="current-password"></label>
<% FieldNotice("OldPassword"); %><label>New password <input type="password" name="NewPassword" autocomplete="new-password" aria-describedby="password-rule"></label>
<% FieldNotice("NewPassword"); %><p class="hint" id="password-rule">At least 4 characters.</p>
<label>New password again <input type="password" name="ConfirmPassword" autocomplete="new-password"></label>
<% FieldNotice("ConfirmPassword"); %><button type="submit">Change password</button>
</form>
<% PageBottom(); %>
