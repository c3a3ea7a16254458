<cfobject type="COM" action="create" class="QelZIP.ZIP" name="zip">
<cfset zip.ZipFile = ExpandPath("sample.zip")>
<cfset zip.AddFolder(ExpandPath("."))>
<cfset zip.Zip()>
<cfif zip.IsError><cfoutput>Zip failed: #zip.ErrorReason#</cfoutput><cfelse>sample.zip written.</cfif>
