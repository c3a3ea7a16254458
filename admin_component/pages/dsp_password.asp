<%@ Language="JScript" %><!-- #include file="admin.inc" --><%
// The administrator password change.
RequireLogin();
PageTop("Password");
%><form method="post" action="act_password.asp" class="card"><%= TokenField() %>
<label>Current password <input type="password" name="OldPassword" autocomplete="current-password"></label>
<label>New password <input type="password" name="NewPassword" autocomplete="new-password"></label>
<label>New password again <input type="password" name="ConfirmPassword" autocomplete="new-password"></label>
<button type="submit">Change password</button>
</form>
<% PageBottom(); %>
